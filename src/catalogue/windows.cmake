# The activity list window.
target_sources(lancador_gui PRIVATE
    frmatividades.cpp frmatividades.h
)
