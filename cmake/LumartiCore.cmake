# lumarti_core is one archive of every subsystem folder except app/ and the
# plug-ins, so that subsystems may call each other freely. A folder joins it
# by holding sources; its subfolders (raster/undo/ ...) belong to it.
set(LUMARTI_CORE_FOLDERS
    raster script brush media layers shell palettes fileio materials color
    shapes text effects mosaic plugins/host brushlab netcollab)

set(_lumarti_core_sources "")
foreach(folder IN LISTS LUMARTI_CORE_FOLDERS)
    file(GLOB_RECURSE _folder_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
    list(APPEND _lumarti_core_sources ${_folder_sources})
endforeach()

if(_lumarti_core_sources)
    add_library(lumarti_core STATIC ${_lumarti_core_sources})
    # The paper and pattern capture dialogs each keep a file-local state
    # record of the same name: the second is compiled alone.
    set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/materials/pattern_capture_dialog.cpp
                                PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    target_include_directories(lumarti_core PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    # Brush definitions and other XML files are read with expat.
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(EXPAT REQUIRED IMPORTED_TARGET expat)
    # The brush library's JPEG images go through the IJG library.
    find_package(JPEG REQUIRED)
    target_link_libraries(lumarti_core PUBLIC lumarti_toolkit PRIVATE PkgConfig::EXPAT JPEG::JPEG)
    lumarti_warnings(lumarti_core)
else()
    # No subsystem above the toolkit has sources yet.
    add_library(lumarti_core INTERFACE)
    target_link_libraries(lumarti_core INTERFACE lumarti_toolkit)
endif()
