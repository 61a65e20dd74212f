// Feeds any bytes to the settings reader. Besides crashes it checks that whatever was read
// survives its own file: the text saved from it reads back whole and saves to the same text.
#include "model/Class_Settings.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void Check(bool Condition, const char* What) {
  if (Condition)
    return;
  std::fprintf(stderr, "fuzz_settings: %s\n", What);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  TSettings Settings{QString()};
  Settings.LoadFromText(QByteArrayView(Data, qsizetype(Size)));
  const QByteArray Text = Settings.SaveToText();

  // Reading its own text back over a copy applies every property and changes no line. A value
  // finer than the file's 18 decimals settles after one round, so the check starts from there.
  TSettings Settled = Settings;
  Check(Settled.LoadFromText(Text), "the saved text does not read back whole");
  const QByteArray SettledText = Settled.SaveToText();
  TSettings Again = Settled;
  Check(Again.LoadFromText(SettledText), "the settled text does not read back whole");
  Check(Again.SaveToText() == SettledText, "reading the saved text back changes it");
  return 0;
}
