#include "adapters/toolrun.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/clock.h"

namespace {

void closeBoth(int fds[2]) {
  for (int i = 0; i < 2; ++i)
    if (fds[i] >= 0) close(fds[i]);
}

[[noreturn]] void execChild(const ToolRun& run, int in[2], int out[2], int err[2]) {
  int input = in[0];
  if (!run.answerNo) input = open("/dev/null", O_RDONLY);
  if (input < 0 || dup2(input, 0) < 0) _exit(127);
  if (run.captureOutput && dup2(out[1], 1) < 0) _exit(127);
  if (run.captureErrors && dup2(err[1], 2) < 0) _exit(127);
  for (int* fds : {in, out, err}) closeBoth(fds);
  if (!run.cwd.empty() && chdir(run.cwd.c_str()) != 0) _exit(127);
  signal(SIGPIPE, SIG_DFL);
  std::vector<char*> argv;
  for (const std::string& a : run.argv) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  _exit(127);
}

}  // namespace

ToolResult runTool(const ToolRun& run) {
  ToolResult result;
  if (run.argv.empty()) return result;
  int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
  if ((run.answerNo && pipe(in) != 0) || (run.captureOutput && pipe(out) != 0) ||
      (run.captureErrors && pipe(err) != 0)) {
    for (int* fds : {in, out, err}) closeBoth(fds);
    return result;
  }
  // A tool that stops reading its answers must not end the adapter.
  signal(SIGPIPE, SIG_IGN);
  const pid_t pid = fork();
  if (pid < 0) {
    for (int* fds : {in, out, err}) closeBoth(fds);
    return result;
  }
  if (pid == 0) execChild(run, in, out, err);
  result.started = true;
  int answers = -1, outputs = -1, errors = -1;
  if (run.answerNo) {
    close(in[0]);
    answers = in[1];
    fcntl(answers, F_SETFL, O_NONBLOCK);
  }
  if (run.captureOutput) {
    close(out[1]);
    outputs = out[0];
  }
  if (run.captureErrors) {
    close(err[1]);
    errors = err[0];
  }

  const uint64_t deadline = run.timeLimitSeconds > 0 ? clockMillis() + run.timeLimitSeconds * 1000ULL : 0;
  static const std::string noLines = [] {
    std::string s;
    for (int i = 0; i < 2048; ++i) s += "n\n";
    return s;
  }();
  int status = 0;
  bool exited = false;
  while (!exited) {
    pollfd fds[3];
    int n = 0;
    if (answers >= 0) fds[n++] = {answers, POLLOUT, 0};
    if (outputs >= 0) fds[n++] = {outputs, POLLIN, 0};
    if (errors >= 0) fds[n++] = {errors, POLLIN, 0};
    int wait = 50;
    if (deadline) {
      const int64_t left = static_cast<int64_t>(deadline - clockMillis());
      if (left <= 0) {
        kill(pid, SIGKILL);
        result.timedOut = true;
        waitpid(pid, &status, 0);
        break;
      }
      if (left < wait) wait = static_cast<int>(left);
    }
    // Without pipes to watch, the wait is for the child alone.
    if (n == 0) {
      if (!deadline) {
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        exited = true;
        break;
      }
      poll(nullptr, 0, wait);
    } else {
      poll(fds, static_cast<nfds_t>(n), wait);
    }
    for (int i = 0; i < n; ++i) {
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == answers) {
        if (write(answers, noLines.data(), noLines.size()) < 0 && errno != EAGAIN) {
          close(answers);
          answers = -1;
        }
        continue;
      }
      char buffer[4096];
      const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        (fds[i].fd == outputs ? result.output : result.errors).append(buffer, static_cast<size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        close(fds[i].fd);
        (fds[i].fd == outputs ? outputs : errors) = -1;
      }
    }
    // Output still in the pipes is read before the child is reaped.
    if (outputs < 0 && errors < 0 && waitpid(pid, &status, WNOHANG) == pid) exited = true;
  }
  for (int fd : {answers, outputs, errors})
    if (fd >= 0) close(fd);
  if (!result.timedOut && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  return result;
}
