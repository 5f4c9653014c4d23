# Helpers that keep one static library per folder and one test binary per test folder.
set(ZV_LAYERS "" CACHE INTERNAL "")

# zv_layer(NAME LINKS...): the folder's *.cpp as a static library linked to the layers below.
function(zv_layer name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC ${ARGN})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/include)
    set(ZV_LAYERS ${ZV_LAYERS} ${name} CACHE INTERNAL "")
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${ARGN})
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/include)
  endif()
endfunction()

# zv_test(NAME LABEL LINKS...): the folder's *.cpp as one GoogleTest binary carrying LABEL.
function(zv_test name label)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gtest_main ${CMAKE_DL_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/include)
  target_compile_definitions(${name} PRIVATE
    ZV_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    ZV_BUILD_DIR="${PROJECT_BINARY_DIR}"
    ZV_SHARED_DIR="${PROJECT_SOURCE_DIR}/../shared"
    ZV_LIBRARY_PATH="$<TARGET_FILE:zvdocx>"
    ZV_TOOL_PATH="$<TARGET_FILE:zvdocx-cli>")
  add_dependencies(${name} zvdocx zvdocx-cli)
  gtest_discover_tests(${name}
    PROPERTIES LABELS ${label}
               ENVIRONMENT "ASAN_OPTIONS=alloc_dealloc_mismatch=0:detect_leaks=1;UBSAN_OPTIONS=print_stacktrace=1;TSAN_OPTIONS=halt_on_error=1"
    DISCOVERY_TIMEOUT 60)
endfunction()
