# cropdesk_add_test(<name> SOURCES ... LIBS ... [DATA])
#
# Adds a Qt Test executable run offscreen. DATA tests touch an account set and are registered
# twice, once per backend: <name>.sqlite and <name>.postgresql.
function(cropdesk_add_test name)
    cmake_parse_arguments(ARG "DATA" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    set(env "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;TZ=Asia/Shanghai")
    if(ARG_DATA)
        foreach(backend sqlite postgresql)
            add_test(NAME ${name}.${backend} COMMAND ${name})
            set_tests_properties(${name}.${backend} PROPERTIES
                ENVIRONMENT "${env};CROPDESK_TEST_BACKEND=${backend}"
                LABELS "data;${backend}"
                TIMEOUT 600)
        endforeach()
    else()
        add_test(NAME ${name} COMMAND ${name})
        set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 600)
    endif()
endfunction()
