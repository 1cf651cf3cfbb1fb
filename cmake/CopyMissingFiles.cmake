# Copies every file of SOURCE_DIR into TARGET_DIR that TARGET_DIR lacks.
file(GLOB shipped LIST_DIRECTORIES false "${SOURCE_DIR}/*")
foreach(source IN LISTS shipped)
    get_filename_component(name "${source}" NAME)
    if(NOT EXISTS "${TARGET_DIR}/${name}")
        file(COPY_FILE "${source}" "${TARGET_DIR}/${name}")
        message(STATUS "Shipped ${name}")
    endif()
endforeach()
