# Included by cpack: the shared-library dependencies of the programs, from dpkg-shlibdeps.
#
# CPack's own CPACK_DEBIAN_PACKAGE_SHLIBDEPS finds the binaries through `file`, which prints the
# Chinese program names as octal escapes that dpkg-shlibdeps then cannot open; the built
# programs are handed over by name here instead.
if(CPACK_GENERATOR STREQUAL "DEB")
    set(work "${CPACK_CROPDESK_SHLIBDEPS_DIR}")
    file(MAKE_DIRECTORY "${work}/debian")
    file(WRITE "${work}/debian/control" "")
    set(arguments)
    foreach(binary IN LISTS CPACK_CROPDESK_BINARIES)
        list(APPEND arguments "-e${binary}")
    endforeach()
    execute_process(COMMAND dpkg-shlibdeps -O ${arguments}
        WORKING_DIRECTORY "${work}"
        OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result)
    if(NOT result EQUAL 0 OR NOT output MATCHES "shlibs:Depends=([^\n]*)")
        message(FATAL_ERROR "dpkg-shlibdeps failed: ${errors}")
    endif()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CMAKE_MATCH_1}, ${CPACK_DEBIAN_PACKAGE_DEPENDS}")
endif()
