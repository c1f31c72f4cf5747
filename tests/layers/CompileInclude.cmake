# cmake -DCXX=... -DINCLUDES=a;b -DHEADER=x/y.h -DEXPECTED=missing|found -DWORK=dir -P ...
string(MAKE_C_IDENTIFIER "${HEADER}" id)
set(source ${WORK}/include_${id}.cpp)
file(WRITE ${source} "#include \"${HEADER}\"\n")
set(flags)
foreach(dir ${INCLUDES})
  list(APPEND flags -I${dir})
endforeach()
# The compiler's own words are matched below: in English whatever the caller's locale.
execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C LANGUAGE=C ${CXX} -std=c++20 -fsyntax-only ${flags} ${source}
                RESULT_VARIABLE result ERROR_VARIABLE errors OUTPUT_QUIET)
# g++ says "x/y.h: No such file or directory", clang "'x/y.h' file not found".
string(FIND "${errors}" "${HEADER}: No such file or directory" gcc_not_found)
string(FIND "${errors}" "'${HEADER}' file not found" clang_not_found)
if(EXPECTED STREQUAL "missing" AND (result EQUAL 0 OR (gcc_not_found EQUAL -1 AND clang_not_found EQUAL -1)))
  message(FATAL_ERROR "${HEADER} is reachable from this layer (or failed otherwise):\n${errors}")
elseif(EXPECTED STREQUAL "found" AND NOT result EQUAL 0)
  message(FATAL_ERROR "${HEADER} does not compile from its own layer:\n${errors}")
endif()
