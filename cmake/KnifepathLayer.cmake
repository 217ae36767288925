# knifepath_game(target dirs...): an object library kpg_<folder> for every game
# folder that holds sources, all gathered into one static library. The game's
# folders call each other both ways (the game controller drives the screens,
# the screens read the game controller), so they link as one library.
function(knifepath_game target)
  set(_objects)
  foreach(_folder IN LISTS ARGN)
    file(GLOB_RECURSE _sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${_folder}/*.cpp)
    if(_sources)
      add_library(kpg_${_folder} OBJECT ${_sources})
      target_link_libraries(kpg_${_folder} PUBLIC knifepath_platform)
      target_compile_options(kpg_${_folder} PRIVATE ${KNIFEPATH_WARNINGS})
      list(APPEND _objects $<TARGET_OBJECTS:kpg_${_folder}>)
    endif()
  endforeach()
  add_library(${target} STATIC ${_objects} ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  target_link_libraries(${target} PUBLIC knifepath_platform)
endfunction()

# knifepath_engine(target dir): an object library kp_<module> for every folder
# below dir that holds sources, all gathered into the static library target.
# Third-party libraries of the engine modules; their headers stay inside .cpp files.
set(KNIFEPATH_ENGINE_PRIVATE_DEPS SQLite::SQLite3 spdlog::spdlog nlohmann_json::nlohmann_json
  ${BULLET_LIBRARIES} SDL2::SDL2 ${STB_LIBRARY} OpenGL::OpenGL OpenGL::EGL)
function(knifepath_engine target dir)
  file(GLOB _modules LIST_DIRECTORIES true ${CMAKE_SOURCE_DIR}/${dir}/*)
  set(_objects)
  foreach(_module_dir IN LISTS _modules)
    if(IS_DIRECTORY ${_module_dir})
      get_filename_component(_module ${_module_dir} NAME)
      file(GLOB_RECURSE _sources CONFIGURE_DEPENDS ${_module_dir}/*.cpp)
      if(_sources)
        add_library(kp_${_module} OBJECT ${_sources})
        target_include_directories(kp_${_module} PUBLIC ${CMAKE_SOURCE_DIR}/src)
        target_compile_options(kp_${_module} PRIVATE ${KNIFEPATH_WARNINGS})
        target_link_libraries(kp_${_module} PRIVATE ${KNIFEPATH_ENGINE_PRIVATE_DEPS})
        target_include_directories(kp_${_module} SYSTEM PRIVATE ${BULLET_INCLUDE_DIRS} ${STB_INCLUDE_DIR})
        list(APPEND _objects $<TARGET_OBJECTS:kp_${_module}>)
      endif()
    endif()
  endforeach()
  add_library(${target} STATIC ${_objects} ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src)
endfunction()
