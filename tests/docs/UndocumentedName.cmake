# Copies the engine's headers into SCRATCH, takes the doc comment off Sprite::addFrame,
# runs DOXYGEN with the docs target's settings over the copy, and fails unless Doxygen
# fails and names that member.
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH}/engine ${SCRATCH}/out)
file(GLOB headers ${HEADERS}/*.h)
file(COPY ${headers} DESTINATION ${SCRATCH}/engine)

file(READ ${SCRATCH}/engine/Sprite.h sprite)
set(documented "  /// 1 when added, -1 when the sprite is full.\n  int addFrame(Frame frame);")
string(FIND "${sprite}" "${documented}" at)
if(at LESS 0)
  message(FATAL_ERROR "Sprite.h no longer holds the documented addFrame this test strips")
endif()
string(REPLACE "${documented}" "  int addFrame(Frame frame);" sprite "${sprite}")
file(WRITE ${SCRATCH}/engine/Sprite.h "${sprite}")

file(WRITE ${SCRATCH}/Doxyfile "@INCLUDE = ${DOXYFILE}\nINPUT = ${SCRATCH}/engine\nOUTPUT_DIRECTORY = ${SCRATCH}/out\n")
execute_process(COMMAND ${DOXYGEN} ${SCRATCH}/Doxyfile WORKING_DIRECTORY ${SCRATCH}
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
message("${output}")
if(status EQUAL 0)
  message(FATAL_ERROR "Doxygen passed over a header with an undocumented public member")
endif()
if(NOT output MATCHES "addFrame\\(Frame frame\\) \\(function\\) of class brimstack::Sprite is not documented")
  message(FATAL_ERROR "Doxygen failed, but not for the undocumented Sprite::addFrame")
endif()
