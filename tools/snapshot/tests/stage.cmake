# The demo album composited on the whole stage: at rest, the lantern crossing, landing on the
# sliding board, the pagoda in flight and the settled shelf.
snapshot_test(snapshot_stage ARGS stage -1,1.6,2.7,5.5,11.7)
snapshot_test(snapshot_stage_bad_times ARGS stage 1,x EXPECT_ERROR "times must be numbers")
