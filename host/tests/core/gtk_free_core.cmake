# Checks that the host core stays free of GTK, GLib and WebKit, so that another
# window system (WebView2, WKWebView) can take the GTK layer's place:
#   1. no core file includes a toolkit header or the GTK layer;
#   2. the core library and the core tests were compiled without any of the
#      toolkit's include directories;
#   3. the headers each core source really reads (the compiler's own list)
#      come from none of them;
#   4. the linked core test program needs no toolkit library.
# Run by CTest after the build: cmake -DINPUTS=<generated settings> -P gtk_free_core.cmake
# INPUTS sets CORE_DIR, COMPILE_COMMANDS, CORE_TARGET, CORE_TEST_TARGET,
# CORE_TEST_PROGRAM, READELF and TOOLKIT_INCLUDE_DIRS.
cmake_minimum_required(VERSION 3.25)
include("${INPUTS}")

# Header, directory and library names of GTK, GDK, GLib/GObject/GIO, WebKitGTK,
# JavaScriptCore, libsoup and the libraries GTK draws with. "gtk/" also covers
# our own GTK layer.
set(toolkit_header_regex "#[ \t]*include[ \t]*[<\"](gtk|gdk|gdk-pixbuf|glib|gio|gobject|webkit|webkit2|jsc|libsoup|JavaScriptCore)[/.-]")
set(toolkit_path_regex "/(gtk-[0-9.]+|gdk-pixbuf-[0-9.]+|glib-[0-9.]+|gio-unix-[0-9.]+|webkitgtk-[0-9.]+|libsoup-[0-9.]+|pango-[0-9.]+|atk-[0-9.]+|at-spi[-0-9a-z.]*|harfbuzz|cairo)/")
set(toolkit_library_regex " lib(gtk|gdk|glib|gobject|gio|gmodule|webkit|javascriptcore|soup|pango|cairo|atk|harfbuzz)[-_.0-9a-zA-Z]*")

set(failures "")
macro(fail message)
  string(APPEND failures "\n  ${message}")
endmacro()

# A path names the toolkit when it lies in one of its include directories or its name says so.
function(names_toolkit path out)
  set(found FALSE)
  foreach(dir IN LISTS TOOLKIT_INCLUDE_DIRS)
    string(FIND "${path}" "${dir}/" at)
    if(at EQUAL 0 OR path STREQUAL dir)
      set(found TRUE)
    endif()
  endforeach()
  if("${path}/" MATCHES "${toolkit_path_regex}")
    set(found TRUE)
  endif()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# 1. The core's own includes.
file(GLOB core_files "${CORE_DIR}/*.hpp" "${CORE_DIR}/*.cpp")
file(GLOB core_sources "${CORE_DIR}/*.cpp")
if(NOT core_sources)
  fail("no core sources found in ${CORE_DIR}")
endif()
foreach(file IN LISTS core_files)
  file(STRINGS "${file}" includes REGEX "${toolkit_header_regex}")
  foreach(line IN LISTS includes)
    fail("${file} includes a toolkit header: ${line}")
  endforeach()
endforeach()

# 2. and 3. The compile commands of the core library and the core tests.
if(NOT EXISTS "${COMPILE_COMMANDS}")
  message(FATAL_ERROR "${COMPILE_COMMANDS} is missing: configure with CMAKE_EXPORT_COMPILE_COMMANDS and a Makefile or Ninja generator")
endif()
file(READ "${COMPILE_COMMANDS}" database)
string(JSON entry_count LENGTH "${database}")
set(compiled_core_sources "")
set(core_test_entries 0)
math(EXPR last "${entry_count} - 1")
foreach(index RANGE ${last})
  string(JSON command GET "${database}" ${index} command)
  string(JSON source GET "${database}" ${index} file)
  string(JSON directory GET "${database}" ${index} directory)
  # The same test source can also be compiled into a GTK target; only these two targets count.
  if(command MATCHES "/${CORE_TARGET}\\.dir/")
    list(APPEND compiled_core_sources "${source}")
  elseif(command MATCHES "/${CORE_TEST_TARGET}\\.dir/")
    math(EXPR core_test_entries "${core_test_entries} + 1")
  else()
    continue()
  endif()

  separate_arguments(arguments UNIX_COMMAND "${command}")
  set(preprocess "")
  set(skip_next FALSE)
  set(include_option "")
  foreach(argument IN LISTS arguments)
    if(skip_next)
      set(skip_next FALSE)
      continue()
    endif()
    if(include_option)
      names_toolkit("${argument}" toolkit)
      if(toolkit)
        fail("${source} is compiled with the toolkit directory ${argument}")
      endif()
      set(include_option "")
    elseif(argument MATCHES "^-(I|isystem|iquote|idirafter)(.*)$")
      if(CMAKE_MATCH_2)
        names_toolkit("${CMAKE_MATCH_2}" toolkit)
        if(toolkit)
          fail("${source} is compiled with the toolkit directory ${CMAKE_MATCH_2}")
        endif()
      else()
        set(include_option TRUE)
      endif()
    endif()
    # Dependency output and the object file are the build's business, not this check's.
    if(argument MATCHES "^-(o|MF|MT|MQ)$")
      set(skip_next TRUE)
      continue()
    endif()
    if(argument MATCHES "^-(MD|MMD|c)$")
      continue()
    endif()
    list(APPEND preprocess "${argument}")
  endforeach()

  if(NOT command MATCHES "/${CORE_TARGET}\\.dir/")
    continue()
  endif()
  # -M lists every header the compiler reads for this source, system ones included.
  execute_process(COMMAND ${preprocess} -M
                  WORKING_DIRECTORY "${directory}"
                  OUTPUT_VARIABLE dependencies ERROR_VARIABLE errors RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    fail("${source} could not be preprocessed with its own flags: ${errors}")
    continue()
  endif()
  string(REGEX REPLACE "\\\\\n" " " dependencies "${dependencies}")
  separate_arguments(headers UNIX_COMMAND "${dependencies}")
  foreach(header IN LISTS headers)
    names_toolkit("${header}" toolkit)
    if(toolkit)
      fail("${source} reads the toolkit header ${header}")
    endif()
  endforeach()
endforeach()

foreach(source IN LISTS core_sources)
  if(NOT source IN_LIST compiled_core_sources)
    fail("${source} is not compiled into ${CORE_TARGET}")
  endif()
endforeach()
if(core_test_entries EQUAL 0)
  fail("no compile command of ${CORE_TEST_TARGET} in ${COMPILE_COMMANDS}")
endif()

# 4. The libraries the linked core test program needs.
execute_process(COMMAND "${READELF}" --dynamic "${CORE_TEST_PROGRAM}"
                OUTPUT_VARIABLE dynamic ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  fail("${READELF} could not read ${CORE_TEST_PROGRAM}: ${errors}")
elseif(NOT dynamic MATCHES "\\(NEEDED\\)")
  fail("${CORE_TEST_PROGRAM} names no shared libraries at all; the check would prove nothing")
else()
  # readelf writes "Shared library: [libgtk-3.so.0]"; brackets would break CMake's lists.
  string(REGEX REPLACE "[][]" " " dynamic "${dynamic}")
  string(REGEX MATCHALL "${toolkit_library_regex}" libraries "${dynamic}")
  foreach(library IN LISTS libraries)
    string(STRIP "${library}" library)
    fail("${CORE_TEST_PROGRAM} is linked with the toolkit library ${library}")
  endforeach()
endif()

if(failures)
  message(FATAL_ERROR "The host core must build and link without GTK, GLib or WebKit:${failures}")
endif()
list(LENGTH compiled_core_sources checked)
message(STATUS "host core: ${checked} sources and ${core_test_entries} test sources compiled, preprocessed and linked without GTK, GLib or WebKit")
