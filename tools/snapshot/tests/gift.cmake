# A gift file's miniature as the book shows it.
snapshot_test(snapshot_gift_lantern
  ARGS gift ${CMAKE_CURRENT_SOURCE_DIR}/testdata/gifts/lantern.quorvel)
snapshot_test(snapshot_gift_unreadable
  ARGS gift ${CMAKE_CURRENT_SOURCE_DIR}/testdata/gifts/unknown-keepsake.quorvel
  EXPECT_ERROR "unknown-keepsake.quorvel: ")
