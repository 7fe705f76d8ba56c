#pragma once

// The fixture of the walks through the real windows: the sample collection written to a
// temporary folder, current while the test runs, and the year menu open and active on it, with
// the application's dialogs captured. At its end, windows closed with a deferred deletion go
// before the folder does.

#include "windows/menufixture.h"

#include "sample/samplecollection.h"
#include "windows/frmmain.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace menutest {

class SampleYearMenu : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        ASSERT_TRUE(sample::writeCollection(m_dir.path(), &error)) << error.toStdString();
        m_previous = QDir::currentPath();
        QDir::setCurrent(m_dir.path());
        CurrentSerie.clear();
        CurrentDiscipline.clear();
        FRMmain = new TFRMmain;
        ASSERT_TRUE(menutest::activate(FRMmain));
    }
    void TearDown() override {
        delete FRMmain;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        QDir::setCurrent(m_previous);
    }

    QTemporaryDir m_dir;
    QString m_previous;
    DialogCapture dialogs;
};

} // namespace menutest
