# The playback timeline drawn in the design space: three routes from the card to the shelf.
snapshot_test(snapshot_timeline
  ARGS timeline
  EXPECT_OUTPUT "figure 0 x 652.000 y 332.500 height 177.000 .*")
