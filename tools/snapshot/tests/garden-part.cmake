# The garden models' scenery builders on their own, with sample arguments.
foreach(_part market spire canal tree blossom)
  snapshot_test(snapshot_garden_part_${_part} ARGS garden-part ${_part})
endforeach()
snapshot_test(snapshot_garden_part_unknown ARGS garden-part tower
  EXPECT_ERROR "unknown garden part \"tower\"")
