#pragma once

// The rows of the open activity list that the walks through the real windows play.

#include "catalogue/dataset.h"
#include "core/pathresolver.h"
#include "windows/frmatividades.h"
#include "windows/frmmain.h"

namespace listtest {

// The first listed row that is a movie whose file the collection holds; -1 when there is none.
inline int firstPlayableMovieRow() {
    const lancador::DataSet& data = *FRMAtividades->cdxtb;
    const lancador::PathResolver resolver(FRMmain->BaseDir);
    for (int row = 0; row < data.visibleRowCount(); ++row) {
        const QString executavel = data.text(row, data.fieldIndex(u"executavel"));
        const QString caminho = data.text(row, data.fieldIndex(u"caminho"));
        if (executavel != QStringLiteral("S") && resolver.resolve(FRMmain->BaseDir + caminho).found())
            return row;
    }
    return -1;
}

} // namespace listtest
