#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <initializer_list>
#include <utility>

namespace lancador::testing {

// The field list of a catalogue as the collections' files declare it.
inline QByteArray catalogueFields() {
    return R"(<FIELD attrname="serie" fieldtype="string" WIDTH="2"/>)"
           R"(<FIELD attrname="disciplina" fieldtype="string" WIDTH="20"/>)"
           R"(<FIELD attrname="tipo" fieldtype="string" WIDTH="10"/>)"
           R"(<FIELD attrname="cod_web" fieldtype="string" WIDTH="10"/>)"
           R"(<FIELD attrname="descricao" fieldtype="string" WIDTH="100"/>)"
           R"(<FIELD attrname="categoria" fieldtype="string" WIDTH="30"/>)"
           R"(<FIELD attrname="caminho" fieldtype="string" WIDTH="120"/>)"
           R"(<FIELD attrname="executavel" fieldtype="string" WIDTH="1"/>)"
           R"(<FIELD attrname="cod_disp" fieldtype="i4"/>)";
}

// A one-line data packet, as the programs that write them leave it: no final newline.
inline QByteArray dataPacket(const QByteArray& fields, const QByteArray& rows,
                             const QByteArray& declaration = R"(<?xml version="1.0" standalone="yes"?>)") {
    return declaration + "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>" + fields +
           "</FIELDS><PARAMS/></METADATA><ROWDATA>" + rows + "</ROWDATA></DATAPACKET>";
}

inline bool writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace lancador::testing
