// tovane-latency-mount: the latency file system as a command, for measuring
// whole programs (the window, the command-line tool) over a share:
//
//   tovane-latency-mount BACKING MOUNT_POINT [--round-trip-us N] [--workers N]
//
// Mounts BACKING at MOUNT_POINT, prints "mounted" on standard output when the
// share answers, and serves it until SIGINT or SIGTERM. SIGUSR1 prints the
// requests so far; the last line before it ends gives them all. Exit code 2
// for bad arguments, 3 when FUSE cannot be used here (the reason on standard
// error), 1 for other failures.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "latency_fs/latency_fs.h"

int main(int argc, char** argv) {
  using namespace tovane::latency_fs;
  Options options;
  std::string paths[2];
  int given = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--round-trip-us") == 0 && i + 1 < argc) {
      options.round_trip = std::chrono::microseconds(std::atol(argv[++i]));
    } else if (std::strcmp(argv[i], "--workers") == 0 && i + 1 < argc) {
      options.workers = std::atoi(argv[++i]);
    } else if (argv[i][0] != '-' && given < 2) {
      paths[given++] = argv[i];
    } else {
      given = -1;
      break;
    }
  }
  if (given != 2) {
    std::fprintf(stderr, "usage: tovane-latency-mount BACKING MOUNT_POINT [--round-trip-us N] [--workers N]\n");
    return 2;
  }

  // The signals are taken with sigwait on this thread; the share's threads,
  // started after the mask is set, inherit it and never see them.
  sigset_t wanted;
  sigemptyset(&wanted);
  sigaddset(&wanted, SIGINT);
  sigaddset(&wanted, SIGTERM);
  sigaddset(&wanted, SIGUSR1);
  pthread_sigmask(SIG_BLOCK, &wanted, nullptr);

  try {
    const auto share = Share::Mount(paths[0], paths[1], options);
    std::printf("mounted %s at %s, round trip %lld us\n", paths[0].c_str(), paths[1].c_str(),
                static_cast<long long>(options.round_trip.count()));
    std::fflush(stdout);
    for (;;) {
      int signal_number = 0;
      sigwait(&wanted, &signal_number);
      std::printf("%s\n", share->Requests().Describe().c_str());
      std::fflush(stdout);
      if (signal_number != SIGUSR1) break;
    }
  } catch (const Unavailable& e) {
    std::fprintf(stderr, "tovane-latency-mount: %s\n", e.what());
    return 3;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tovane-latency-mount: %s\n", e.what());
    return 1;
  }
  return 0;
}
