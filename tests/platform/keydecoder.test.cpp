/*
 * Tests a terminal input decoder that turns raw bytes, each fed with a millisecond timestamp, into
 * InputEvent keys, mouse reports or paste text. Bytes that may still start a longer sequence wait
 * in the decoder's pending state between feeds. decoderTimeoutMs tells how long such a prefix may
 * still wait, and decoderExpire flushes it once its time is up. The flavour field picks which
 * terminal's sequences apply, so the same bytes can give different keys. The InputQueue test
 * checks that queued mouse motion folds while presses, releases and wheel notches are kept.
 */
#include "platform/keydecoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One feed at a fixed time with no expiry, so a trailing Esc or an unfinished sequence stays
// pending for the caller.
std::vector<InputEvent> decode(KeyDecoder& decoder, std::string_view bytes, uint64_t now = 1000) {
  std::vector<InputEvent> out;
  decoderFeed(decoder, bytes, now, out);
  return out;
}

// Keys of one sequence, with the time run out so a lone Esc counts too.
std::vector<KeyCode> keysOf(std::string_view bytes, TermFlavour flavour = TermFlavour::xterm) {
  // A fresh decoder for each call keeps state from leaking between cases; expiring at 5000 is 4000
  // ms after the feed, so any waiting Esc is flushed.
  KeyDecoder decoder;
  decoder.flavour = flavour;
  std::vector<InputEvent> out = decode(decoder, bytes);
  decoderExpire(decoder, 5000, out);
  std::vector<KeyCode> keys;
  for (const InputEvent& event : out) {
    // These inputs are keys only, so any mouse event is a failure.
    EXPECT_FALSE(event.isMouse);
    keys.push_back(event.key);
  }
  // Every byte must have been turned into a key or dropped, with nothing still held.
  EXPECT_TRUE(decoder.pending.empty());
  return keys;
}

struct KeyCase {
  const char* bytes;
  KeyCode key;
};

// Each sequence must give exactly one key; PrintToString shows the escape bytes readably when a
// case fails.
void expectKeys(const std::vector<KeyCase>& cases, TermFlavour flavour) {
  for (const KeyCase& c : cases) {
    EXPECT_EQ(keysOf(c.bytes, flavour), std::vector<KeyCode>{c.key}) << "sequence " << testing::PrintToString(std::string(c.bytes));
  }
}

}  // namespace

// Several sequences reach the same key here, for example "\x1b[H" and "\x1bOH" both give 0x4700,
// and both 0x7f and 0x08 give 8.
TEST(KeyDecoder, XtermKeys) {
  expectKeys({
      {"\x1b[Z", 0x0F00},     {"\x1br", 0x1300},      {"\x1bp", 0x1900},      {"\x1bs", 0x1F00},
      {"\x1b" "a", 0x1E00},   {"\x1bP", 0x1900},      {"\x1bOP", 0x3B00},     {"\x1bOQ", 0x3C00},
      {"\x1bOR", 0x3D00},     {"\x1bOS", 0x3E00},     {"\x1b[15~", 0x3F00},   {"\x1b[17~", 0x4000},
      {"\x1b[18~", 0x4100},   {"\x1b[19~", 0x4200},   {"\x1b[20~", 0x4300},   {"\x1b[21~", 0x4400},
      {"\x1b[1;2P", 0x5400},  {"\x1b[1;2S", 0x5700},  {"\x1b[15;2~", 0x5800}, {"\x1b[21;2~", 0x5D00},
      {"\x1b[1;5P", 0x5E00},  {"\x1b[1;5Q", 0x5F00},  {"\x1b[1;5R", 0x6000},  {"\x1b[21;5~", 0x6700},
      {"\x1b[1;3P", 0x6800},  {"\x1b[H", 0x4700},     {"\x1b[A", 0x4800},     {"\x1b[5~", 0x4900},
      {"\x1b[D", 0x4B00},     {"\x1b[C", 0x4D00},     {"\x1b[F", 0x4F00},     {"\x1b[B", 0x5000},
      {"\x1b[6~", 0x5100},    {"\x1b[2~", 0x5200},    {"\x1b[3~", 0x5300},    {"\x1b[1;5D", 0x7300},
      {"\x1b[1;5C", 0x7400},  {"\x1bOA", 0x4800},     {"\x1bOH", 0x4700},     {"\x1bOF", 0x4F00},
      {"\x1b[1;2A", 0x4800},  {"\x1b[23~", 0x8500},   {"\x1b[24~", 0x8600},   {"\x1bOM", 13},
      {"\x7f", 8},            {"\x08", 8},            {"\r", 13},             {"\n", 10},
      {"\t", 9},              {"\x01", 1},            {"\x18", 24},           {"\x1a", 26},
      {"\x1b", 27},           {"x", 'x'},             {" ", ' '},             {"\x1b" "1", 0x7800},
  }, TermFlavour::xterm);
}

// These sequences are decoded under the xterm flavour, so its table must accept them as well.
TEST(KeyDecoder, TmuxAndScreenKeys) {
  expectKeys({
      {"\x1b[1~", 0x4700}, {"\x1b[4~", 0x4F00}, {"\x1bOP", 0x3B00}, {"\x1b[21~", 0x4400},
      {"\x1b[1;2P", 0x5400}, {"\x1b[21;2~", 0x5D00}, {"\x1b[1;5Q", 0x5F00}, {"\x1b[1;5D", 0x7300},
      {"\x1b[1;5C", 0x7400}, {"\x1b[Z", 0x0F00}, {"\x1bOD", 0x4B00}, {"\x1b[3~", 0x5300},
  }, TermFlavour::xterm);
}

// Under the linux flavour "\x1b[25~" gives 0x5400, a code that xterm reaches through "\x1b[1;2P".
TEST(KeyDecoder, LinuxConsoleKeys) {
  expectKeys({
      {"\x1b[[A", 0x3B00}, {"\x1b[[B", 0x3C00}, {"\x1b[[E", 0x3F00}, {"\x1b[17~", 0x4000},
      {"\x1b[21~", 0x4400}, {"\x1b[25~", 0x5400}, {"\x1b[26~", 0x5500}, {"\x1b[34~", 0x5B00},
      {"\x1b[1~", 0x4700}, {"\x1b[4~", 0x4F00}, {"\x1b[2~", 0x5200}, {"\x1b[3~", 0x5300},
      {"\x1b[5~", 0x4900}, {"\x1b[6~", 0x5100}, {"\x1b[D", 0x4B00}, {"\x7f", 8},
      {"\x1bp", 0x1900}, {"\x1b[23~", 0x8500},
  }, TermFlavour::linux);
}

// The flavour changes the meaning of the same bytes: "\x1b[23~" gives 0x5400 here but 0x8500 under
// xterm.
TEST(KeyDecoder, RxvtKeys) {
  expectKeys({
      {"\x1b[11~", 0x3B00}, {"\x1b[14~", 0x3E00}, {"\x1b[23~", 0x5400}, {"\x1b[24~", 0x5500},
      {"\x1b[25~", 0x5600}, {"\x1b[34~", 0x5D00}, {"\x1b[11^", 0x5E00}, {"\x1b[12^", 0x5F00},
      {"\x1b[21^", 0x6700}, {"\x1b[7~", 0x4700}, {"\x1b[8~", 0x4F00}, {"\x1bOd", 0x7300},
      {"\x1bOc", 0x7400}, {"\x1b[a", 0x4800},
  }, TermFlavour::rxvt);
}

// A modifier of 5 on a letter gives its control code (97 becomes 1, 120 becomes 24), and
// "\x1b[13~" is not Enter but 0x3D00, the same code as "\x1bOR".
TEST(KeyDecoder, KittyAndModifyOtherKeys) {
  expectKeys({
      {"\x1b[27;5;13~", 10}, {"\x1b[13;5u", 10}, {"\x1b[13u", 13},   {"\x1b[27u", 27},
      {"\x1b[97;5u", 1},     {"\x1b[120;5u", 24}, {"\x1b[112;3u", 0x1900}, {"\x1b[9;2u", 0x0F00},
      {"\x1b[127u", 8},      {"\x1b[97:65;2u", 'A'}, {"\x1b[27;5;106~", 10}, {"\x1b[13~", 0x3D00},
      {"\x1b[57414;5u", 10},
  }, TermFlavour::xterm);
  // Keys with no PC code are dropped, not mistaken for others.
  EXPECT_TRUE(keysOf("\x1b[57441u").empty());
}

// Characters with no code-page-437 code give no key, and neither do overlong forms; a broken lead
// byte is dropped while the 'z' after it survives. With utf8 off, the single byte 0xE9 gives the
// same 0x82 as the two-byte UTF-8 form.
TEST(KeyDecoder, Utf8TypedCharactersBecomeCodePage437) {
  EXPECT_EQ(keysOf("\xc3\xa9"), std::vector<KeyCode>{0x82});     // e acute
  EXPECT_EQ(keysOf("\xc3\x9f"), std::vector<KeyCode>{0xE1});     // sharp s
  EXPECT_EQ(keysOf("\xe2\x82\xac"), std::vector<KeyCode>{});     // euro: not in 437
  EXPECT_EQ(keysOf("\xe2\x98\xba"), std::vector<KeyCode>{});     // a picture is no control key
  EXPECT_EQ(keysOf("\xc3z"), std::vector<KeyCode>{'z'});         // broken lead byte dropped
  EXPECT_EQ(keysOf("\xe0\x80\xaf"), std::vector<KeyCode>{});     // overlong
  KeyDecoder latin1;
  latin1.utf8 = false;
  EXPECT_EQ(decode(latin1, "\xe9"), std::vector<InputEvent>{InputEvent{.key = 0x82}});
}

// The stream holds seven events. For every cut point, the expiry at 1005 is only 5 ms after the
// first part, so an Esc held at the cut must not be flushed before the rest arrives at 1010.
TEST(KeyDecoder, SplitReadsGiveTheSameKeys) {
  const std::string stream = "a\x1b[21~\x1b[1;5D\xc3\xa9\x1bp\x1b[<0;5;3M\x1b[13;5u";
  KeyDecoder whole;
  std::vector<InputEvent> expected = decode(whole, stream);
  ASSERT_EQ(expected.size(), 7u);
  for (size_t cut = 1; cut < stream.size(); ++cut) {
    KeyDecoder decoder;
    std::vector<InputEvent> out;
    // The second part comes 10 ms later: within the Esc time.
    decoderFeed(decoder, std::string_view(stream).substr(0, cut), 1000, out);
    decoderExpire(decoder, 1005, out);
    decoderFeed(decoder, std::string_view(stream).substr(cut), 1010, out);
    EXPECT_EQ(out, expected) << "cut at " << cut;
  }
}

// With escDelayMs at 25 and the Esc fed at 1000, 15 ms remain at 1010. Expiring at 1024 is one
// millisecond early, 1025 flushes it, and -1 afterwards means nothing is waiting.
TEST(KeyDecoder, LoneEscWaitsForItsTime) {
  KeyDecoder decoder;
  decoder.escDelayMs = 25;
  std::vector<InputEvent> out;
  decoderFeed(decoder, "\x1b", 1000, out);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(decoderTimeoutMs(decoder, 1010), 15);
  decoderExpire(decoder, 1024, out);
  EXPECT_TRUE(out.empty());
  decoderExpire(decoder, 1025, out);
  EXPECT_EQ(out, std::vector<InputEvent>{InputEvent{.key = 27}});
  EXPECT_EQ(decoderTimeoutMs(decoder, 1025), -1);

  // Esc, then p after the time: Esc and p. Within the time: Alt-P.
  out.clear();
  // 30 ms pass before the p arrives, beyond the 25 ms delay, so the Esc has already gone out
  // alone.
  decoderFeed(decoder, "\x1b", 2000, out);
  decoderExpire(decoder, 2030, out);
  decoderFeed(decoder, "p", 2031, out);
  EXPECT_EQ(out, (std::vector<InputEvent>{{.key = 27}, {.key = 'p'}}));
  out.clear();
  // Only 20 ms pass, within the delay, so the p joins the held Esc and gives 0x1900.
  decoderFeed(decoder, "\x1b", 3000, out);
  decoderExpire(decoder, 3020, out);
  decoderFeed(decoder, "p", 3020, out);
  EXPECT_EQ(out, std::vector<InputEvent>{InputEvent{.key = 0x1900}});

  // An unfinished sequence whose time is up: Esc, then the rest as typed.
  out.clear();
  // After the 100 ms wait the held prefix is replayed as one key per byte, starting with 27.
  decoderFeed(decoder, "\x1b[1;", 4000, out);
  decoderExpire(decoder, 4100, out);
  EXPECT_EQ(out, (std::vector<InputEvent>{{.key = 27}, {.key = '['}, {.key = '1'}, {.key = ';'}}));
  // The two introducers alone are Alt keys.
  EXPECT_EQ(keysOf("\x1bO"), std::vector<KeyCode>{0x1800});
  // "\x1b[" alone gives 0x1A00, a different key from the 0x1800 of "\x1bO".
  EXPECT_EQ(keysOf("\x1b["), std::vector<KeyCode>{0x1A00});
}

// SGR reports count rows and columns from 1, while events count from 0, so column 10 row 5 becomes
// col 9, row 4. Buttons holds the whole held mask, and a release ('m') clears only its own bit.
// Wheel reports carry -1 for up and 1 for down, with the buttons held at the time. Code 66 gives
// no event, which is why 11 reports give 10 events.
TEST(KeyDecoder, SgrMouseKeepsTheButtonMask) {
  KeyDecoder decoder;
  auto mouse = [](int row, int col, uint8_t buttons, int8_t wheel = 0) {
    return InputEvent{.isMouse = true, .mouse = {.row = row, .col = col, .buttons = buttons, .wheel = wheel}};
  };
  std::vector<InputEvent> out = decode(decoder,
                                       "\x1b[<0;10;5M"     // left press at column 10, row 5
                                       "\x1b[<32;11;5M"    // drag
                                       "\x1b[<2;11;5M"     // right press while left held
                                       "\x1b[<0;12;6m"     // left release
                                       "\x1b[<2;12;6m"     // right release
                                       "\x1b[<35;1;1M"     // motion, no button
                                       "\x1b[<64;3;7M"     // wheel up
                                       "\x1b[<0;3;7M"      // left press
                                       "\x1b[<65;4;7M"     // wheel down, left held
                                       "\x1b[<66;4;7M"     // sideways: no list scrolls so
                                       "\x1b[<0;4;7m");    // left release
  EXPECT_EQ(out, (std::vector<InputEvent>{
                     mouse(4, 9, mouseLeft),
                     mouse(4, 10, mouseLeft),
                     mouse(4, 10, mouseLeft | mouseRight),
                     mouse(5, 11, mouseRight),
                     mouse(5, 11, 0),
                     mouse(0, 0, 0),
                     mouse(6, 2, 0, -1),
                     mouse(6, 2, mouseLeft),
                     mouse(6, 3, mouseLeft, 1),
                     mouse(6, 3, 0),
                 }));
  // X10 wheel down: button code 65 + 32.
  out = decode(decoder, "\x1b[M\x61\x24\x23");
  // In the X10 form the three bytes after "\x1b[M" are each offset by 32, so 0x61 is button code
  // 65, a wheel-down notch.
  EXPECT_EQ(out, (std::vector<InputEvent>{mouse(2, 3, 0, 1)}));
  // X10 reports: press at (column 3, row 2), release.
  out = decode(decoder, "\x1b[M\x20\x24\x23\x1b[M\x23\x24\x23");
  // The second report is a release and gives an empty mask at the same cell.
  EXPECT_EQ(out, (std::vector<InputEvent>{mouse(2, 3, mouseLeft), mouse(2, 3, 0)}));
}

// A numeric value is taken as given, while a non-numeric or unset variable falls back to 25.
TEST(KeyDecoder, EscDelaySetting) {
  setenv("VELTRANO_ESCDELAY", "100", 1);
  EXPECT_EQ(escDelayFromEnv(), 100);
  setenv("VELTRANO_ESCDELAY", "fast", 1);
  EXPECT_EQ(escDelayFromEnv(), 25);
  unsetenv("VELTRANO_ESCDELAY");
  EXPECT_EQ(escDelayFromEnv(), 25);
}

// A run of motion events with the same buttons collapses to its last event: (1,0),(2,0) becomes
// (2,0) and (4,left),(5,left) becomes (5,left). The press at 3, the release at 5, the key 'a' and
// each wheel notch break a run and stay.
TEST(InputQueue, MotionFoldsButPressesReleasesAndNotchesStay) {
  auto mouse = [](int col, uint8_t buttons, int8_t wheel = 0) {
    return InputEvent{.isMouse = true, .mouse = {.row = 1, .col = col, .buttons = buttons, .wheel = wheel}};
  };
  InputQueue queue;
  for (const InputEvent& event : {mouse(1, 0), mouse(2, 0), mouse(3, mouseLeft), mouse(4, mouseLeft),
                                  mouse(5, mouseLeft), mouse(5, 0), mouse(6, 0), InputEvent{.key = 'a'},
                                  mouse(7, 0), mouse(8, 0), mouse(8, 0, 1), mouse(8, 0, 1), mouse(9, 0)}) {
    queueInput(queue, event);
  }
  // The release keeps its place: a click lands where the button came up;
  // every notch of the wheel counts.
  EXPECT_EQ(queue.events, (std::deque<InputEvent>{mouse(2, 0), mouse(3, mouseLeft), mouse(5, mouseLeft),
                                                  mouse(5, 0), mouse(6, 0), InputEvent{.key = 'a'},
                                                  mouse(8, 0), mouse(8, 0, 1), mouse(8, 0, 1), mouse(9, 0)}));
}

// A bracketed paste is one event of text, however the reads split it: line
// ends, Esc and other control characters dropped, UTF-8 in code page 437,
// never a key; the keys around it stay keys, and time never ends it.
TEST(KeyDecoder, BracketedPasteIsOneEventOfText) {
  // CR, LF, Esc and tab inside the paste are dropped, so "\x1b[A" adds only "[A", and the UTF-8 é
  // becomes 0x82.
  const std::string bytes = "a\x1b[200~C:\\\r\nTDy\x1b[A\t\xc3\xa9\x1b[201~b";
  const size_t inside = bytes.find('C');
  for (size_t split = 0; split <= bytes.size(); ++split) {
    KeyDecoder decoder;
    std::vector<InputEvent> out = decode(decoder, std::string_view(bytes).substr(0, split));
    // Inside the paste, even a long wait for the rest ends nothing.
    const uint64_t later = split >= inside && split < bytes.size() - 1 ? 5000 : 1000;
    decoderExpire(decoder, later, out);
    for (const InputEvent& event : decode(decoder, std::string_view(bytes).substr(split), later)) out.push_back(event);
    decoderExpire(decoder, 9000, out);
    const std::vector<InputEvent> expected = {
        InputEvent{.key = 'a'},
        InputEvent{.isPaste = true, .paste = "C:\\TDy[A\x82"},
        InputEvent{.key = 'b'},
    };
    EXPECT_EQ(out, expected) << "split at " << split;
    // The closing marker clears the pasting flag, whatever the split.
    EXPECT_FALSE(decoder.pasting);
  }
}

// The text is three times maxPaste and spans two feeds: nothing comes out before the end marker,
// and the one event keeps only the first maxPaste bytes, with the rest never becoming keys.
TEST(KeyDecoder, AHugePasteKeepsItsStartOnly) {
  KeyDecoder decoder;
  const std::string text(3 * maxPaste, 'x');
  std::vector<InputEvent> out = decode(decoder, "\x1b[200~" + text);
  EXPECT_TRUE(out.empty());
  out = decode(decoder, text + "\x1b[201~");
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].paste, std::string(maxPaste, 'x'));
}
