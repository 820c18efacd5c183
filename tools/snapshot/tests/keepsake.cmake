# The decided keepsake of a photo with the vision models; a photo that stays framed fails with
# the user's message and the reason's case name.
set(_photos ${QUORVEL_CACHE_DIR}/test-photos)
# The rocket's launch tower under a clear sky is the city-lights charm; the coffee cup is cut out
# (whichever vessel or dish it is read as).
snapshot_test(snapshot_keepsake_rocket
  ARGS keepsake ${_photos}/python3-skimage/rocket.jpg
  EXPECT_OUTPUT "charm skyline" LABELS models)
snapshot_test(snapshot_keepsake_coffee_cup
  ARGS keepsake ${_photos}/python3-skimage/coffee.png
  EXPECT_OUTPUT "cutout [A-Za-z]+" LABELS models)
snapshot_test(snapshot_keepsake_cat_stays_a_photo
  ARGS keepsake ${_photos}/opencv-doc/opencv4/html/cat_det.jpg
  EXPECT_ERROR "Pets, animals, and plants stay as photos (living)" LABELS models)
