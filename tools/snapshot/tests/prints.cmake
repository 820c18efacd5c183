# The album card's paper prints: the page of a folder drawn flat and curled, one line per photo
# (file, built-in keepsake or "-", tile) on standard output.
snapshot_test(snapshot_prints_demo
  ARGS prints ${PROJECT_SOURCE_DIR}/resources -
  EXPECT_OUTPUT [[20230330_090428\.jpg lantern 150 116 152 152.20230330_162856\.jpg gundam 377 104 104 177.20230402_173054\.jpg pagoda 556 116 152 152]])

# Photos of the Debian packages; the truncated JPEG lists but can't be shown, so the page after
# coffee goes on past it.
set(_prints_album ${CMAKE_CURRENT_BINARY_DIR}/prints-album)
set(_prints_photos ${QUORVEL_CACHE_DIR}/test-photos)
file(MAKE_DIRECTORY ${_prints_album})
foreach(_photo python3-skimage/astronaut.png python3-skimage/chelsea.png python3-skimage/coffee.png
               python3-skimage/truncated.jpg golang-github-rwcarlsen-goexif-dev/samples/f6-exif.jpg)
  if(EXISTS ${_prints_photos}/${_photo})
    file(COPY ${_prints_photos}/${_photo} DESTINATION ${_prints_album})
  endif()
endforeach()
snapshot_test(snapshot_prints_real
  ARGS prints ${_prints_album} -
  EXPECT_OUTPUT [[astronaut\.png - 147 113 158 158.chelsea\.png - 350 139\.45[0-9]* 158 105\.09[0-9]*.coffee\.png - 553 139\.33333333333334 158 105\.33333333333333]])
snapshot_test(snapshot_prints_real_after_coffee
  ARGS prints ${_prints_album} coffee.png
  EXPECT_OUTPUT [[f6-exif\.jpg - 183\.5 107 85 170.astronaut\.png - 350 113 158 158.chelsea\.png - 553 139\.45[0-9]* 158 105\.09[0-9]*]])

snapshot_test(snapshot_prints_no_photos
  ARGS prints ${CMAKE_CURRENT_SOURCE_DIR}/tests - EXPECT_ERROR "no photo of the folder can be shown")
snapshot_test(snapshot_prints_missing_folder
  ARGS prints ${CMAKE_CURRENT_BINARY_DIR}/no-such-folder - EXPECT_ERROR "no such file")
