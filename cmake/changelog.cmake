# Writes the package's changelog entry and the date stamp its archives take, both from one date.
# usage: cmake -DSOURCE_DIR=.. -DBINARY_DIR=.. -DVERSION=.. -DMAINTAINER=.. -P changelog.cmake
# The date is SOURCE_DATE_EPOCH when set, else the last commit's, so that two builds of one commit
# give the same bytes whenever and wherever they run.
if(NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  set(epoch "$ENV{SOURCE_DATE_EPOCH}")
  if(NOT epoch MATCHES "^[0-9]+$")
    message(FATAL_ERROR "SOURCE_DATE_EPOCH is not a count of seconds: '${epoch}'")
  endif()
else()
  # Sources outside git (an unpacked tarball, or git missing) have no commit to ask: a fixed
  # date, 2026-01-01 00:00 UTC, stands in, so that such builds still agree with each other.
  set(epoch 1767225600)
  # Only a checkout of its own: git would otherwise answer for a repository further up.
  if(EXISTS "${SOURCE_DIR}/.git")
    execute_process(COMMAND git log -1 --format=%ct WORKING_DIRECTORY "${SOURCE_DIR}"
      RESULT_VARIABLE rc OUTPUT_VARIABLE commit_time ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(rc EQUAL 0 AND commit_time MATCHES "^[0-9]+$")
      set(epoch ${commit_time})
    endif()
  endif()
  set(ENV{SOURCE_DATE_EPOCH} ${epoch})
endif()
# string(TIMESTAMP) reads SOURCE_DATE_EPOCH in place of the clock.
string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)
# Both files are rewritten only when their text changes, so an unchanged date builds nothing.
file(CONFIGURE OUTPUT "${BINARY_DIR}/changelog" CONTENT
"vurudoza (${VERSION}) unstable; urgency=medium

  * Built from the vurudoza sources at version ${VERSION}.

 -- ${MAINTAINER}  ${date}
")
file(CONFIGURE OUTPUT "${BINARY_DIR}/source-date-epoch" CONTENT "${epoch}\n")
