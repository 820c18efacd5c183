# The postcard art on one sheet: the four fronts on paper with postmarks, the message side of a
# card to Ana from Ben and the exported-cutout panel of the cup's cut-out (the vision models lift
# it from the photo).
snapshot_test(snapshot_postcards
  ARGS postcards ${QUORVEL_CACHE_DIR}/test-photos/python3-skimage/coffee.png LABELS models)
