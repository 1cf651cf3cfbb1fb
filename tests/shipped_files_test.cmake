# The build ships the settings files beside the program only where they are
# missing: a file the operator saved survives every rebuild, byte for byte.
set(target "${WORK_DIR}/shipped-files-test")
file(REMOVE_RECURSE "${target}")
file(MAKE_DIRECTORY "${target}")
file(WRITE "${target}/horse.dat" "9\n9\n9\n9\n9\n9\n9\n9\nSaved Track\n")
file(READ "${target}/horse.dat" before HEX)

foreach(build 1 2)
    execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${SOURCE_DIR} -DTARGET_DIR=${target}
                            -P ${SCRIPT} RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "copying the shipped files failed")
    endif()
endforeach()

file(READ "${target}/horse.dat" after HEX)
if(NOT after STREQUAL before)
    message(FATAL_ERROR "the operator's horse.dat was overwritten")
endif()
foreach(name speed.dat agree.dat license.txt)
    file(READ "${SOURCE_DIR}/${name}" shipped HEX)
    file(READ "${target}/${name}" copied HEX)
    if(NOT shipped STREQUAL copied)
        message(FATAL_ERROR "${name} was not shipped as it is")
    endif()
endforeach()
file(REMOVE_RECURSE "${target}")
