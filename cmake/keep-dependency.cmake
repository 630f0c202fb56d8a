# cmake -DSOURCE=DIR -DINSTALL=DIR -DENTRY=DIR -P keep-dependency.cmake
# Copies a library just built (its installed files and its unpacked source) into ENTRY, the
# shared folder of built libraries. The copy is made under a name of its own and renamed into
# place whole, with the marker `complete` already inside, so that a configure running at the
# same time in another clone sees either no entry or a finished one. When two clones built
# the same library at once, the second rename finds the entry there (renaming a folder onto
# one that is not empty fails) and its copy is dropped: both copies hold the same bytes.
# (rename's no-replace flag is refused by some file systems, overlay among them.)
if(EXISTS ${ENTRY}/complete)
  return()
endif()
string(RANDOM LENGTH 8 tag)
set(staging ${ENTRY}.part-${tag})
file(REMOVE_RECURSE ${staging})
file(COPY ${INSTALL}/ DESTINATION ${staging}/install)
file(COPY ${SOURCE}/ DESTINATION ${staging}/source)
file(TOUCH ${staging}/complete)
file(RENAME ${staging} ${ENTRY} RESULT renamed)
if(NOT renamed EQUAL 0)
  file(REMOVE_RECURSE ${staging})
endif()
