# brawlora_find_debian_source(NAME PROBE OVERRIDE OUT): the folder of Debian's source package NAME
# as scripts/fetch-source.sh unpacks it into build-src/ (or the folder the cache variable OVERRIDE
# names), checked to hold the file PROBE; stops the configure with what to run when it is missing.
function(brawlora_find_debian_source name probe override out)
  set(dir "${${override}}")
  if(NOT dir)
    file(GLOB candidates LIST_DIRECTORIES true "${CMAKE_SOURCE_DIR}/build-src/${name}-*")
    list(SORT candidates)
    list(LENGTH candidates n)
    if(n GREATER 0)
      list(GET candidates 0 dir)
    endif()
  endif()
  if(NOT dir OR NOT EXISTS "${dir}/${probe}")
    message(FATAL_ERROR "Debian's ${name} source is missing: run `bash scripts/fetch-source.sh ${name} build-src` "
                        "(scripts/build.sh does) or set ${override}")
  endif()
  set(${out} "${dir}" PARENT_SCOPE)
endfunction()
