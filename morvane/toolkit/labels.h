// Step labels: where a failure happened, shown as the "line" of a failure and
// written to the error log. The failure trap decides by some of them.
//
// Labels that belong to no step of the toolkit: kConfigFile, kEndmonFile,
// kNodeLockFile, kDoorPortStep and the range kHighScoreFirst to
// kHighScoreLast. The failure trap has entries for them (a cause line, a
// port step to repeat) that take effect only in a door program whose own
// steps carry them. kStartupLast only closes the start-up range. A label
// that the system gives to several routines has one name, which says so.
#pragma once

namespace morvane::toolkit::label {

inline constexpr int kMainProgram = 0;  // the door's main program
inline constexpr int kTrapDispatch = 60000;
inline constexpr int kTrapReport = 60019;
inline constexpr int kReportLine = 60025;
inline constexpr int kLockRetry = 60026;     // also CENTER.LINE and WINDOW.SCROLL
inline constexpr int kStartup = 60040;       // INITIALIZE: set-up and configuration file
inline constexpr int kConfigFile = 60041;    // no step
inline constexpr int kDropFile = 60043;      // INITIALIZE: PCBOARD.SYS
inline constexpr int kBoardData = 60044;     // INITIALIZE: PCBOARD.DAT
inline constexpr int kPortAndLock = 60046;   // INITIALIZE: port, node lock, last steps
inline constexpr int kUsersFile = 60080;     // INITIALIZE: USERS
inline constexpr int kEndmonFile = 60083;    // no step
inline constexpr int kNodeLockFile = 60084;  // no step
inline constexpr int kStartupLast = 60090;   // no step: the end of the start-up range
inline constexpr int kSysopKeys = 60125;
inline constexpr int kOutPut = 60170;
inline constexpr int kLocalPut = 60171;
inline constexpr int kTimeUpdate = 60180;
inline constexpr int kClearScreen = 60185;
inline constexpr int kPromptPut = 60186;
inline constexpr int kStatusPageAndPressEnter = 60188;  // STATUS.PAGE and PRESS.ENTER
inline constexpr int kSysopNext = 60198;
inline constexpr int kOutNoCr = 60200;
inline constexpr int kLocalNoCr = 60201;
inline constexpr int kStatusField = 60203;
inline constexpr int kInPut = 60230;
inline constexpr int kInAnyKey = 60234;
inline constexpr int kInOneKey = 60235;
inline constexpr int kCharInPort = 60246;  // CHAR.IN: the warning and the character's source
inline constexpr int kTimeCheck = 60248;
inline constexpr int kChatOpening = 60250;  // SYSOP.CHAT: refusal and opening lines
// SYSOP.CHAT's loop and closing lines, and the polls IN.POLL and
// IN.POLLECHO; TIME.FORMAT and the date check carry it too.
inline constexpr int kChatLoopAndPolls = 60251;
inline constexpr int kCharIn = 60260;
inline constexpr int kEcho = 60270;  // the echo, and its port part outside chat
inline constexpr int kEchoConsole = 60272;
inline constexpr int kLineEndCheck = 60274;
inline constexpr int kChatEcho = 60275;
inline constexpr int kChatWrap = 60279;
inline constexpr int kNewChatLine = 60280;
inline constexpr int kWarnShow = 60340;      // also the first statement of the text display
inline constexpr int kShowFile = 60345;      // text display: choosing, reading, closing
inline constexpr int kShowGraphics = 60346;  // text display: the graphics version
inline constexpr int kShowPlain = 60347;     // text display: the file as named, or missing
inline constexpr int kShowStatusCheck = 60348;
inline constexpr int kShowNextLine = 60351;
inline constexpr int kShowPageStep = 60352;
inline constexpr int kBackSpace = 60350;
inline constexpr int kScreenRestore = 60355;
inline constexpr int kStatusDraw = 60360;
inline constexpr int kCarrierCheck = 60380;
inline constexpr int kCloseFarewell = 60410;   // DOOR.CLOSE steps 1-7
inline constexpr int kCloseWait = 60415;       // DOOR.CLOSE steps 8-13
inline constexpr int kCloseWriteBack = 60416;  // DOOR.CLOSE step 14
inline constexpr int kDoorExitAndSysFields = 60420;
inline constexpr int kCursorSeq = 60450;
inline constexpr int kDoorPortStep = 60470;               // no step: a door program's port step
inline constexpr int kPauseTenthsAndPressAnyKey = 60499;  // PAUSE.TENTHS and PRESS.ANYKEY
inline constexpr int kMusic = 60500;
inline constexpr int kNameSplit = 60501;
inline constexpr int kColorSeq = 60550;
inline constexpr int kClockText = 60800;
inline constexpr int kClockRead = 60810;
inline constexpr int kStatusRow24 = 60999;
inline constexpr int kHighScoreFirst = 61000;  // no step: a door program's high-score routine
inline constexpr int kHighScoreLast = 61500;   // no step

}  // namespace morvane::toolkit::label
