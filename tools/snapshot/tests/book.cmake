# The collection book over the demo album: the open book with its three tiles, the pagoda picked
# and composing.
snapshot_test(snapshot_book_demo
  ARGS book --demo
  EXPECT_OUTPUT ".*Garden lantern.Garden lantern.Kyoto pagoda.Kyoto pagoda.Gundam.Gundam")
