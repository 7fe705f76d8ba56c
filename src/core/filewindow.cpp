#include "core/filewindow.h"

#include <algorithm>

namespace lancador {

FileWindow::FileWindow(std::unique_ptr<QIODevice> file, qint64 offset, qint64 length)
    : m_file(std::move(file))
    , m_offset(offset)
    , m_length(length) {}

bool FileWindow::open(OpenMode mode) {
    if (mode != ReadOnly || m_offset < 0 || m_length < 0 || !m_file)
        return false;
    if (!m_file->isReadable() || m_file->isSequential()) {
        setErrorString(QStringLiteral("o arquivo não está aberto para leitura"));
        return false;
    }
    if (m_file->size() < m_offset + m_length || !m_file->seek(m_offset)) {
        setErrorString(QStringLiteral("o arquivo é menor do que a parte pedida"));
        return false;
    }
    return QIODevice::open(mode | Unbuffered);
}

void FileWindow::close() {
    QIODevice::close();
    if (m_file)
        m_file->close();
}

bool FileWindow::seek(qint64 pos) {
    if (pos < 0 || pos > m_length || !m_file->seek(m_offset + pos))
        return false;
    return QIODevice::seek(pos);
}

qint64 FileWindow::readData(char* data, qint64 maxSize) {
    const qint64 at = m_file->pos() - m_offset;
    const qint64 n = std::min(maxSize, m_length - at);
    if (n <= 0)
        return at >= m_length ? 0 : -1;
    const qint64 read = m_file->read(data, n);
    if (read < 0)
        setErrorString(m_file->errorString());
    return read;
}

} // namespace lancador
