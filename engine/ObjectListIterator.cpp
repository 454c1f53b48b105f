/*
 * Walks an ObjectList by index, leaving the count and the bounds check to the list itself.
 */
#include "ObjectListIterator.h"

#include "ObjectList.h"

namespace brimstack {

ObjectListIterator::ObjectListIterator(const ObjectList* list) : list_(list) { first(); }

bool ObjectListIterator::isDone() const { return index_ >= list_->getCount(); }

Object* ObjectListIterator::currentItem() const { return list_->at(index_); }

}  // namespace brimstack
