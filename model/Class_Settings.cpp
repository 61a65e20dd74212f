#include "model/Class_Settings.h"

TSettings::TSettings(const QString& FileName) : m_FileName(FileName) {}

QString TSettings::FileName() const { return m_FileName; }

void TSettings::Load() {}

void TSettings::Save() {}
