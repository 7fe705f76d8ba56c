#pragma once

#include <QByteArrayView>

// A DefineButton2 tag: the button's id (16 bits) and flags (8 bits), then the offset, counted from
// where it is written, to the first condition's record (0: the button has none), the button's
// characters, and the condition records. Each record starts with the offset to the next record
// (0 for the last, which runs to the tag's end), then 16 bits of conditions (the mouse and key
// transitions that run it), then its action records.
namespace lancador::swf {

// Walks the condition records of a DefineButton2 tag held in memory.
//
//     ButtonConditionWalker conditions(tag);
//     while (conditions.next())
//         look(conditions.conditions(), conditions.actions());
class ButtonConditionWalker {
public:
    explicit ButtonConditionWalker(QByteArrayView tag);

    // Moves to the next record. False after the last one, and at a record that does not fit in
    // the tag or whose offset to the next is shorter than its own head (cutShort() then tells).
    bool next();

    quint16 conditions() const { return m_conditions; }
    QByteArrayView actions() const { return m_tag.sliced(m_actionsAt, m_actionsLength); }

    bool cutShort() const { return m_cutShort; }

private:
    QByteArrayView m_tag;
    qsizetype m_record = 0; // where the next record starts; 0 when there is none
    quint16 m_conditions = 0;
    qsizetype m_actionsAt = 0;
    qsizetype m_actionsLength = 0;
    bool m_cutShort = false;
};

} // namespace lancador::swf
