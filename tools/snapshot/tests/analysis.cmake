# The analysis's picture postcard: the upright photo at 2048 pixels cropped around its horizon.
set(_photos ${QUORVEL_CACHE_DIR}/test-photos)

# The rocket at dusk, a landscape photo, is its own card.
snapshot_test(snapshot_analysis_postcard_rocket
  ARGS analysis-postcard ${_photos}/python3-skimage/rocket.jpg 0.8
  EXPECT_OUTPUT "Postcard 0,0,1,1")
snapshot_test(snapshot_analysis_postcard_bad_horizon
  ARGS analysis-postcard ${_photos}/python3-skimage/rocket.jpg 1.5
  EXPECT_ERROR "HORIZON: not a fraction of the height from 0 to 1: 1.5")
snapshot_test(snapshot_analysis_postcard_needs_an_opaque_photo
  ARGS analysis-postcard ${CMAKE_CURRENT_SOURCE_DIR}/testdata/can.png 0.5
  EXPECT_ERROR "makes no postcard")

# The automatic cut-out routed to its keepsake with the vision models, its form the last line on
# standard error (the toolkit may warn before it); a photo that stays a photo fails with its
# reason.
snapshot_test(snapshot_shape_soup
  ARGS shape ${_photos}/qtwebengine5-examples/soup.jpg
  EXPECT_STDERR "(.*[^A-Za-z])?roundDish" LABELS models)
snapshot_test(snapshot_shape_cat_is_living
  ARGS shape ${_photos}/opencv-doc/opencv4/html/cat_det.jpg
  EXPECT_ERROR "cat_det.jpg: living" LABELS models)
