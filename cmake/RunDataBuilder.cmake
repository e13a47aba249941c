# Runs the data builder, unless all that changed since its last run is its executable relinked to
# the same bytes: every change to the game's code relinks it, and rewriting the game's data then
# would only cost time. The stamp holds the checksum of the executable that made the data.
#   BUILDER   the data builder          DATA_DIR  the sources under data/
#   WORKDIR   where it runs             STAMP     the stamp to write
#   INPUTS    a file listing what it reads, one path a line
file(SHA256 "${BUILDER}" hash)
set(run TRUE)
if(EXISTS "${STAMP}" AND NOT "${INPUTS}" IS_NEWER_THAN "${STAMP}")
  file(READ "${STAMP}" made_by)
  if(made_by STREQUAL hash)
    set(run FALSE)
    file(STRINGS "${INPUTS}" inputs)
    foreach(f IN LISTS inputs)
      if(NOT EXISTS "${f}" OR "${f}" IS_NEWER_THAN "${STAMP}")
        set(run TRUE)
        break()
      endif()
    endforeach()
  endif()
endif()
if(run)
  execute_process(COMMAND "${BUILDER}" "${DATA_DIR}" WORKING_DIRECTORY "${WORKDIR}" RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "The data builder failed (${result})")
  endif()
endif()
file(WRITE "${STAMP}" "${hash}")
