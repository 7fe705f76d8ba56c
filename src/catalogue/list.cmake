# The activity list's grid model and grid, and the launching of program activities.
target_sources(lancador_core PRIVATE
    activitylauncher.cpp activitylauncher.h
)
target_sources(lancador_gui PRIVATE
    datasetmodel.cpp datasetmodel.h
    datagrid.cpp datagrid.h
)
