# When cross-compiling (the Windows build with MinGW-w64), there is no
# prebuilt GoogleTest for the target: build it from Debian's source package
# (googletest, in /usr/src/googletest) with the same toolchain. It defines the
# same GTest::gtest and GTest::gtest_main targets that find_package(GTest)
# gives a native build, so the tests link the same way in both.
set(TOVANE_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources for cross builds")
if(NOT EXISTS ${TOVANE_GTEST_SOURCE_DIR}/CMakeLists.txt)
  message(FATAL_ERROR "GoogleTest sources not found in ${TOVANE_GTEST_SOURCE_DIR}; "
                      "install Debian's googletest package (scripts/install-deps --windows) "
                      "or set TOVANE_GTEST_SOURCE_DIR")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
# EXCLUDE_FROM_ALL: only what a test links is built.
add_subdirectory(${TOVANE_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
