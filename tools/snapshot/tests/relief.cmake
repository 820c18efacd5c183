# A real cut-out photo makes a contact sheet; an image without a subject fails with its reason.
snapshot_test(snapshot_relief
  ARGS relief ${QUORVEL_CACHE_DIR}/test-photos/tuxpaint-stamps-default/household/dishes/mug.png)
# A clear image has no own subject, so it goes on to the vision models.
snapshot_test(snapshot_relief_without_subject
  ARGS relief ${CMAKE_CURRENT_SOURCE_DIR}/testdata/clear.png EXPECT_ERROR "(noSubject)" LABELS models)
snapshot_test(snapshot_relief_unreadable
  ARGS relief ${CMAKE_CURRENT_SOURCE_DIR}/CMakeLists.txt EXPECT_ERROR "not a readable image")
