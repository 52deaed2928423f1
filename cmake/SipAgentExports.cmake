# Writes the dynamic list of the symbols that the SIP agent's module binds to in the
# program that loads it: every global symbol the module names, the ones it takes from
# elsewhere and the shared definitions (inline variables, templates' static members)
# that the program's copy must stand in for. A program linked with the list exports
# only those it defines, instead of every symbol it has.
#
#   cmake -DNM=nm -DMODULE=LorimelSipAgent.so -DOUTPUT=list -P SipAgentExports.cmake
execute_process(COMMAND ${NM} --dynamic --format=posix ${MODULE} OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "Cannot read the symbols of ${MODULE}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(body "")
set(count 0)
foreach(line IN LISTS lines)
  # "name type [value size]"; a name taken from a versioned library ends in "@VERSION".
  if(line MATCHES "^([^ @]+)(@[^ ]*)? [A-Za-z]")
    string(APPEND body "  ${CMAKE_MATCH_1};\n")
    math(EXPR count "${count} + 1")
  endif()
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "${MODULE} names no symbols")
endif()
file(WRITE ${OUTPUT}.new "{\n${body}};\n")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
