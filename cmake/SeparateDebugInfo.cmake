# tessaro_separate_debug_info(<target>): moves an executable's debugging
# information into <file>.debug beside it, which debuggers find through the link
# the executable keeps to it (as Debian ships it apart, in a -dbgsym package).
# Left in, it follows the code in the file and was read from the disk at every
# start with cold caches: 16 MB for the game. Only with
# TESSARO_SEPARATE_DEBUG_INFO, and only for ELF programs.
function(tessaro_separate_debug_info target)
    if(NOT TESSARO_SEPARATE_DEBUG_INFO OR WIN32 OR NOT CMAKE_OBJCOPY)
        return()
    endif()
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:${target}>
                $<TARGET_FILE:${target}>.debug
        COMMAND ${CMAKE_OBJCOPY} --strip-debug
                --add-gnu-debuglink=$<TARGET_FILE:${target}>.debug $<TARGET_FILE:${target}>
        VERBATIM)
endfunction()
