# The photo inspector's page with the vision models: the status line and the preview's origin
# (after the lines the demo stage's recipes print as they are fitted).
set(_photos ${QUORVEL_CACHE_DIR}/test-photos/python3-skimage)
snapshot_test(snapshot_inspector_coffee_crop
  ARGS inspector ${_photos}/coffee.png --crop 0.26,0.02,0.46,0.78
  EXPECT_OUTPUT ".*Choose Apply to keep this miniature.\ncutout" LABELS models)
