# Read by cpack before it packs: CPack dates every archive member and gzip header by
# SOURCE_DATE_EPOCH, or else by the clock; without it set, the build's changelog date is taken.
if("$ENV{SOURCE_DATE_EPOCH}" STREQUAL "" AND EXISTS "${CPACK_VZ_DATE_FILE}")
  file(STRINGS "${CPACK_VZ_DATE_FILE}" vz_epoch LIMIT_COUNT 1)
  set(ENV{SOURCE_DATE_EPOCH} "${vz_epoch}")
endif()
