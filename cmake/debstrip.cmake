# Run by CPack on its staging folder before it makes the package: removes the compiler's
# notes from the executables, as Debian's own packaging does.
file(GLOB_RECURSE programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/bin/*")
foreach(program ${programs})
    execute_process(COMMAND ${CPACK_TORVI_STRIP} --remove-section=.comment --remove-section=.note
        ${program} RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "could not strip ${program}")
    endif()
endforeach()
