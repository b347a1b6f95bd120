/*
 * Holds the five tune strings and fills a CfgLines with the wizard's starting values.
 * SetCfgDefaults runs once before any screen, so the rotation prompts start from these strings and
 * the later write step sees them unless a screen changed them.
 */
#include "wizard/settings.hpp"

namespace vox {

// The strings are kept exactly as given; only their order matters here, since the first one goes
// to entry 21 and each next one to the next entry.
const std::array<const char*, 5> kTunes = {
    "MNT150L8O3EGGGL4FL8EL2GP8L8GAFAL4>CL8<AL2GP8L8GAFA>C<BAGAGECEGGGL4AL8BL2>C",
    "MNT150L8O2DP8>DL32EL8DC+<B>C+P8DEP8<ADP8>DL32EL8DC+<B>C+P8DEP8<ADP8>FL4AL8GFP8AL4>CL8<A+AP8"
    ">CL4EL8DC+<A+AGFE<DP8>DL32EL8DC+<B>C+P8DEP8<ADP8>DL32EL8DC+<B>C+P8DEP4FP8AL4>CL8<A+AGFD+GA+"
    "DC+DEP8FL4E.L8D",
    "MNT150L4O2GGAF+.L8GL4ABB>C<B.L8AL4GAGF+L2GP4L4>DDDD.L8CL4<B>CCCC.L8<BL4ABL8>C<BAGL4B.L8>CL4D"
    "L8EL16DCL4<BAL2G",
    "MST200L8O3E.L16DL8CDEDECDDDL2D.L8D.L16CL8<B>CDC+D<B>CCCL2C.L8<G.L16G+L8A.L16G+L8G.L16G+L8A."
    "L16G+L8G>DDL2D.L8<AG+AL4>DEL2G",
    "MNT255L4O4GL8GF+L4GGEDCEDL8DC+L4DD<BAGBA>D<G>D<F+>D<A>D<B>D<G>D<AGAP4>GL8GF+L4GGEDCEDL8DC+L4"
    "DD<BAGBA>D<G>D<F+>D<A>D<B>D<A>D<GEGP4>GL8GF+L4GGEDCEDL8DC+L4DD<BAGBA>D<G>D<F+>D<A>D<B>D<G>D<"
    "AGAP4>GL8GF+L4GGEDCEDL8DC+L4DD<BAGBA>D<G>D<F+>D<A>D<B>D<A>D<GEGP4",
};

// Only the entries named here are assigned; every other entry keeps whatever it held before the
// call.
void SetCfgDefaults(CfgLines& lines) {
  lines(cfg::kPort) = "COM1";
  lines(cfg::kBaudRate) = "2400";
  lines(cfg::kParity) = "N";
  lines(cfg::kDataBits) = "8";
  lines(cfg::kStopBits) = "1";
  lines(cfg::kInitString) = "ATDP";
  lines(cfg::kTimer) = "40";
  lines(cfg::kSound) = "YES";
  lines(cfg::kPhonebookSpec) = "*.FON";
  // With five tunes and kFirstTune 21, i runs 0 to 4 and fills entries 21 to 25, inside CfgLines'
  // 1 to 30, so at() does not throw.
  for (int i = 0; i < static_cast<int>(kTunes.size()); ++i) lines(cfg::kFirstTune + i) = kTunes[i];
}

}  // namespace vox
