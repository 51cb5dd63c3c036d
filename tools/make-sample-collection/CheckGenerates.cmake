# Runs the generator twice and checks that both runs give the same collection, byte for byte,
# with the DB files, CR LF line ends where they belong and at least one 4000 x 3000 JPEG.
cmake_minimum_required(VERSION 3.25)

set(first ${WORK_DIR}/first)
set(second ${WORK_DIR}/second)
file(REMOVE_RECURSE ${WORK_DIR})

foreach(dir IN ITEMS ${first} ${second})
    execute_process(COMMAND ${GENERATOR} ${dir}
        RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "generator failed (${result}): ${err}")
    endif()
    if(NOT out STREQUAL "" OR NOT err STREQUAL "")
        message(FATAL_ERROR "generator printed on success: ${out}${err}")
    endif()
endforeach()

foreach(name IN ITEMS dbsoft.mob dbjava.mob dbinstruktion.mob dbMIDI.mob dbArticles.mob
                      Menu.mob AboutManual.mob AboutMIDI.mob)
    if(NOT EXISTS ${first}/DB/${name})
        message(FATAL_ERROR "missing DB/${name}")
    endif()
endforeach()

file(READ ${first}/DB/dbjava.mob java HEX)
if(NOT java MATCHES "0d0a")
    message(FATAL_ERROR "dbjava.mob has no CR LF line ends")
endif()

file(GLOB_RECURSE first_files LIST_DIRECTORIES false RELATIVE ${first} ${first}/*)
file(GLOB_RECURSE second_files LIST_DIRECTORIES false RELATIVE ${second} ${second}/*)
list(SORT first_files)
list(SORT second_files)
if(NOT first_files STREQUAL second_files)
    message(FATAL_ERROR "the two runs wrote different file lists")
endif()

set(big_pictures 0)
foreach(name IN LISTS first_files)
    file(SHA256 ${first}/${name} first_hash)
    file(SHA256 ${second}/${name} second_hash)
    if(NOT first_hash STREQUAL second_hash)
        message(FATAL_ERROR "the two runs differ in ${name}")
    endif()
    if(name MATCHES "\\.jpg$")
        file(READ ${first}/${name} head LIMIT 1024 HEX)
        # Baseline frame header: precision 8, height 3000 (0bb8), width 4000 (0fa0), 3 parts.
        if(head MATCHES "ffc00011080bb80fa003")
            math(EXPR big_pictures "${big_pictures} + 1")
        endif()
    endif()
endforeach()
if(big_pictures EQUAL 0)
    message(FATAL_ERROR "no 4000 x 3000 JPEG in the collection")
endif()

file(REMOVE_RECURSE ${WORK_DIR})
