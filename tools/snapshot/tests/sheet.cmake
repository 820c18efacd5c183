# The photo selection sheet: three copies of one photo grouped at the top, the others below, the
# thumbnails made (the EXIF-turned photo upright).
set(_sheet_album ${CMAKE_CURRENT_BINARY_DIR}/sheet-album)
set(_sheet_photos ${QUORVEL_CACHE_DIR}/test-photos)
file(MAKE_DIRECTORY ${_sheet_album})
if(EXISTS ${_sheet_photos}/python3-skimage/coffee.png)
  foreach(_copy a b c)
    configure_file(${_sheet_photos}/python3-skimage/coffee.png ${_sheet_album}/${_copy}.png COPYONLY)
  endforeach()
  file(COPY ${_sheet_photos}/python3-skimage/chelsea.png
            ${_sheet_photos}/golang-github-rwcarlsen-goexif-dev/samples/f6-exif.jpg
       DESTINATION ${_sheet_album})
endif()
snapshot_test(snapshot_sheet
  ARGS sheet ${_sheet_album}
  EXPECT_OUTPUT [[3 identical copies: a\.png b\.png c\.png.Other photos: chelsea\.png f6-exif\.jpg.5 of 5 selected]])
