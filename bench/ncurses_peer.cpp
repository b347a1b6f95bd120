// The peer of the side-by-side benchmark: an ordinary ncursesw program that paints the frames
// VOXPREP showed, one refresh per frame, so that the bytes of both can be compared.
//   voxprep_ncurses_peer FRAMES [--keys]
// With --keys it waits for a key before each frame that followed a key in the run, as the
// program did. After each refresh it writes the frame mark.
#include <curses.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>

#include "peer_frames.hpp"

namespace {

// PC colour numbers in curses (ANSI) order.
constexpr short kCursesOf[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

class Painter {
 public:
  explicit Painter(bool sixteen) : sixteen_(sixteen) {}

  void paint(const voxbench::PeerFrame& frame) {
    for (int row = 0; row < 25; ++row) {
      cchar_t line[80];
      for (int column = 0; column < 80; ++column) {
        const voxbench::PeerCell& cell = frame.cells[row * 80 + column];
        const wchar_t glyph[2] = {cell.glyph ? static_cast<wchar_t>(cell.glyph) : L' ', L'\0'};
        attr_t attrs = cell.blink ? A_BLINK : A_NORMAL;
        if (!sixteen_ && cell.fore >= 8) attrs |= A_BOLD;
        setcchar(&line[column], glyph, attrs, pair(cell.fore, cell.back), nullptr);
      }
      mvadd_wchnstr(row, 0, line, 80);
    }
    if (frame.cursorVisible) {
      curs_set(1);
      leaveok(stdscr, FALSE);
      move(frame.cursorRow - 1, frame.cursorColumn - 1);
    } else {
      curs_set(0);
      leaveok(stdscr, TRUE);
    }
    refresh();
  }

 private:
  short pair(int fore, int back) {
    const int shownFore = sixteen_ ? fore : fore & 7;
    const short number = static_cast<short>(1 + shownFore * 8 + back);
    if (!made_[number]) {
      const short color = static_cast<short>(kCursesOf[fore & 7] + (sixteen_ && fore >= 8 ? 8 : 0));
      init_pair(number, color, kCursesOf[back & 7]);
      made_[number] = true;
    }
    return number;
  }

  bool sixteen_;
  bool made_[1 + 16 * 8] = {};
};

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("%s\n", curses_version());
    return 0;
  }
  if (argc < 2) {
    std::fprintf(stderr, "usage: voxprep_ncurses_peer FRAMES [--keys]\n");
    return 2;
  }
  const bool keys = argc > 2 && std::strcmp(argv[2], "--keys") == 0;
  std::FILE* in = std::fopen(argv[1], "rb");
  if (!in) {
    std::perror(argv[1]);
    return 1;
  }
  std::setlocale(LC_ALL, "");
  SCREEN* screen = newterm(nullptr, stdout, stdin);
  if (!screen) return 1;
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  start_color();
  Painter painter(COLORS >= 16);

  voxbench::PeerFrame frame{};
  bool first = true;
  std::uint32_t keysTaken = 0;
  while (voxbench::ReadPeerFrame(in, frame)) {
    if (keys && !first && frame.keysTaken != keysTaken) getch();
    first = false;
    keysTaken = frame.keysTaken;
    painter.paint(frame);
    if (write(STDOUT_FILENO, voxbench::kFrameMark, sizeof voxbench::kFrameMark - 1) < 0) break;
  }
  if (keys) getch();
  endwin();
  delscreen(screen);
  std::fclose(in);
  return 0;
}
