# Every form goes through the builder dispatch.
set(_testdata ${CMAKE_CURRENT_SOURCE_DIR}/testdata)
set(_photos ${QUORVEL_CACHE_DIR}/test-photos)

# A drawn glass tower with a crown band and a drawn crane barge give their models; rebuilt from
# the grid alone (as the gift scene does), the tower is still a tower. Options go anywhere.
foreach(_form tower barge)
  snapshot_test(snapshot_form_${_form} ARGS form ${_form} ${_testdata}/${_form}.png
    EXPECT_OUTPUT ${_form})
endforeach()
snapshot_test(snapshot_form_tower_without_texture
  ARGS form --no-texture tower ${_testdata}/tower.png EXPECT_OUTPUT tower)

# Without a form the subject is carved; a can is no barge, and a failed barge is no carving.
snapshot_test(snapshot_form_none ARGS form none ${_testdata}/can.png EXPECT_OUTPUT carving)
snapshot_test(snapshot_form_barge_declines_a_can ARGS form barge ${_testdata}/can.png
  EXPECT_ERROR "the barge builder gave no model")

# A white mug stamp and the rendered pagoda of the demo photos.
snapshot_test(snapshot_form_mug
  ARGS form mug ${_photos}/tuxpaint-stamps-default/household/dishes/mug.png EXPECT_OUTPUT mug)
snapshot_test(snapshot_form_pagoda_demo_photo
  ARGS form pagoda ${PROJECT_SOURCE_DIR}/resources/20230402_173054.jpg EXPECT_OUTPUT pagoda
  LABELS models)

# A street photo becomes a picture postcard; a cut-out with its own transparency makes none.
snapshot_test(snapshot_postcard_street
  ARGS postcard ${_photos}/opencv-doc/examples/data/leuvenA.jpg EXPECT_OUTPUT Postcard)
snapshot_test(snapshot_postcard_needs_an_opaque_photo ARGS postcard ${_testdata}/can.png
  EXPECT_ERROR "makes no postcard")
