#pragma once

// Catalogue files for the activity list's tests: rows written as a client data set's XML data
// packet, the way the collections store "dorvi.xml".

#include "support/packetfiles.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <vector>

namespace listtest {

struct Activity {
    QString serie;
    QString disciplina;
    QString tipo;
    QString cod_web;
    QString descricao;
    QString categoria;
    QString caminho;
    QString executavel;
    int cod_disp = 0;
};

inline QByteArray xmlAttribute(const char* name, const QString& value) {
    QString escaped = value.toHtmlEscaped();
    escaped.replace(u'\'', QStringLiteral("&apos;"));
    return QByteArray(" ") + name + "=\"" + escaped.toUtf8() + '"';
}

inline QByteArray catalogueBytes(const std::vector<Activity>& rows) {
    QByteArray xml;
    for (const Activity& row : rows) {
        xml += "<ROW";
        xml += xmlAttribute("serie", row.serie);
        xml += xmlAttribute("disciplina", row.disciplina);
        xml += xmlAttribute("tipo", row.tipo);
        xml += xmlAttribute("cod_web", row.cod_web);
        xml += xmlAttribute("descricao", row.descricao);
        xml += xmlAttribute("categoria", row.categoria);
        xml += xmlAttribute("caminho", row.caminho);
        if (!row.executavel.isNull())
            xml += xmlAttribute("executavel", row.executavel);
        xml += xmlAttribute("cod_disp", QString::number(row.cod_disp));
        xml += "/>";
    }
    using namespace lancador::testing;
    return dataPacket(catalogueFields(), xml, R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)");
}

inline bool writeBytes(const QString& path, const QByteArray& bytes) {
    return lancador::testing::writeFile(path, bytes);
}

inline bool writeCatalogue(const QString& path, const std::vector<Activity>& rows) {
    return writeBytes(path, catalogueBytes(rows));
}

// Mathematics of the third year: three quizzes and two lessons, listed out of order in the file
// so that the index's order shows; one English row and one fourth-year row never listed.
inline std::vector<Activity> thirdYearMathematics() {
    return {
        {QStringLiteral("3A"), QStringLiteral("Matemática"), QStringLiteral("quiz"), QStringLiteral("1205"),
         QStringLiteral("Tabuada do 5"), QStringLiteral("Números"), QStringLiteral("\\atividades\\mat\\tab5.swf"),
         QStringLiteral("N"), 2},
        {QStringLiteral("3A"), QStringLiteral("Matemática"), QStringLiteral("lumarend"), QStringLiteral("300"),
         QStringLiteral("Medidas de tempo"), QStringLiteral("Grandezas"),
         QStringLiteral("\\aulas\\mat\\tempo.swf"), QString(), 1},
        {QStringLiteral("3A"), QStringLiteral("Matemática"), QStringLiteral("quiz"), QStringLiteral("1201"),
         QStringLiteral("Adição com reserva"), QStringLiteral("Números"),
         QStringLiteral("\\atividades\\mat\\adicao.swf"), QStringLiteral("N"), 1},
        {QStringLiteral("3A"), QStringLiteral("Inglês"), QStringLiteral("quiz"), QStringLiteral("900"),
         QStringLiteral("Colors"), QStringLiteral("Vocabulary"), QStringLiteral("\\atividades\\ing\\colors.swf"),
         QStringLiteral("N"), 1},
        {QStringLiteral("3A"), QStringLiteral("Matemática"), QStringLiteral("jogo"), QStringLiteral("1300"),
         QStringLiteral("Mercadinho"), QStringLiteral("Jogos"), QStringLiteral("\\programas\\mercado.sh"),
         QStringLiteral("S"), 3},
        {QStringLiteral("4A"), QStringLiteral("Matemática"), QStringLiteral("quiz"), QStringLiteral("1400"),
         QStringLiteral("Frações"), QStringLiteral("Números"), QStringLiteral("\\atividades\\mat\\fracoes.swf"),
         QStringLiteral("N"), 1},
        {QStringLiteral("3A"), QStringLiteral("Matemática"), QStringLiteral("lumarend"), QStringLiteral("301"),
         QStringLiteral("Medidas de massa"), QStringLiteral("Grandezas"),
         QStringLiteral("\\aulas\\mat\\massa.swf"), QStringLiteral("s"), 1},
    };
}

} // namespace listtest
