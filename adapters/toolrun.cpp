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

volatile sig_atomic_t caughtSignal = 0;
// Written to by the handler, so that a wait on the tool wakes at once.
int wakePipe[2] = {-1, -1};

void noteStop(int sig) {
  if (caughtSignal == 0) caughtSignal = sig;
  if (wakePipe[1] >= 0) {
    const int saved = errno;
    [[maybe_unused]] const ssize_t ignored = write(wakePipe[1], "s", 1);
    errno = saved;
  }
}

void closeBoth(int fds[2]) {
  for (int i = 0; i < 2; ++i)
    if (fds[i] >= 0) close(fds[i]);
}

// In the child: a session of its own (no controlling terminal, so no
// password question can reach the user), the answers or /dev/null as
// input, output and errors into one pipe. An exec that fails sends its
// errno through report, which exec closes on success.
[[noreturn]] void execChild(const ToolRun& run, int in[2], int out[2], int report[2]) {
  setsid();
  const int input = run.answerNo ? in[0] : open("/dev/null", O_RDONLY);
  if (input < 0 || dup2(input, 0) < 0 || dup2(out[1], 1) < 0 || dup2(out[1], 2) < 0) _exit(127);
  closeBoth(in);
  closeBoth(out);
  if (wakePipe[0] >= 0) closeBoth(wakePipe);
  close(report[0]);
  int error = 0;
  if (!run.cwd.empty() && chdir(run.cwd.c_str()) != 0) error = errno;
  for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT}) signal(sig, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  if (error == 0) {
    std::vector<char*> argv;
    for (const std::string& a : run.argv) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    error = errno;
  }
  [[maybe_unused]] const ssize_t ignored = write(report[1], &error, sizeof error);
  _exit(127);
}

// Ends the tool and everything it started (its session is its process
// group), and reaps it.
void endTool(pid_t pid, int& status) {
  kill(-pid, SIGKILL);
  kill(pid, SIGKILL);
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

void catchStopSignals() {
  if (wakePipe[0] < 0 && pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) wakePipe[0] = wakePipe[1] = -1;
  struct sigaction action {};
  action.sa_handler = noteStop;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no restart: a blocking call returns and the caller looks
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &action, nullptr);
}

int stopSignal() { return caughtSignal; }

ToolResult runTool(const ToolRun& run) {
  ToolResult result;
  if (run.argv.empty() || caughtSignal) {
    result.interrupted = caughtSignal != 0;
    return result;
  }
  int in[2] = {-1, -1}, out[2] = {-1, -1}, report[2] = {-1, -1};
  if ((run.answerNo && pipe2(in, O_CLOEXEC) != 0) || pipe2(out, O_CLOEXEC) != 0 || pipe2(report, O_CLOEXEC) != 0) {
    for (int* fds : {in, out, report}) closeBoth(fds);
    return result;
  }
  // A tool that stops reading its answers must not end the adapter.
  signal(SIGPIPE, SIG_IGN);
  const pid_t pid = fork();
  if (pid < 0) {
    for (int* fds : {in, out, report}) closeBoth(fds);
    return result;
  }
  if (pid == 0) execChild(run, in, out, report);
  close(report[1]);
  int execError = 0;
  ssize_t got = 0;
  while ((got = read(report[0], &execError, sizeof execError)) < 0 && errno == EINTR) {
  }
  close(report[0]);
  int status = 0;
  if (got == static_cast<ssize_t>(sizeof execError)) {
    closeBoth(in);
    closeBoth(out);
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.missing = execError == ENOENT;
    result.output = run.argv[0] + ": " + (result.missing ? "program not found" : std::strerror(execError));
    return result;
  }
  result.started = true;
  int answers = -1;
  if (run.answerNo) {
    close(in[0]);
    answers = in[1];
    fcntl(answers, F_SETFL, O_NONBLOCK);
  }
  close(out[1]);
  int outputs = out[0];

  const uint64_t deadline = run.timeLimitSeconds > 0 ? clockMillis() + run.timeLimitSeconds * 1000ULL : 0;
  static const std::string noLines = [] {
    std::string s;
    for (int i = 0; i < 2048; ++i) s += "n\n";
    return s;
  }();
  bool reaped = false;
  uint64_t nextTick = clockMillis() + tickMillis;
  while (outputs >= 0) {
    if (caughtSignal) {
      endTool(pid, status);
      result.interrupted = reaped = true;
      break;
    }
    pollfd fds[3];
    nfds_t n = 0;
    fds[n++] = {outputs, POLLIN, 0};
    if (wakePipe[0] >= 0) fds[n++] = {wakePipe[0], POLLIN, 0};
    if (answers >= 0) fds[n++] = {answers, POLLOUT, 0};
    int wait = -1;
    if (deadline) {
      const int64_t left = static_cast<int64_t>(deadline - clockMillis());
      if (left <= 0) {
        endTool(pid, status);
        result.timedOut = reaped = true;
        break;
      }
      wait = static_cast<int>(left);
    }
    if (run.tick && (wait < 0 || wait > tickMillis)) wait = tickMillis;
    const int polled = poll(fds, n, wait);
    if (run.tick && clockMillis() >= nextTick) {
      run.tick();
      nextTick = clockMillis() + tickMillis;
    }
    if (polled < 0) continue;
    for (nfds_t i = 0; i < n; ++i) {
      if (fds[i].revents == 0 || fds[i].fd == wakePipe[0]) continue;
      if (fds[i].fd == answers) {
        if (write(answers, noLines.data(), noLines.size()) < 0 && errno != EAGAIN) {
          close(answers);
          answers = -1;
        }
        continue;
      }
      char buffer[4096];
      const ssize_t read = ::read(outputs, buffer, sizeof buffer);
      if (read > 0) {
        result.output.append(buffer, static_cast<size_t>(read));
        if (run.onOutput) run.onOutput(std::string_view(buffer, static_cast<size_t>(read)));
      } else if (read == 0 || errno != EINTR) {
        close(outputs);
        outputs = -1;
      }
    }
  }
  if (outputs >= 0) close(outputs);
  if (answers >= 0) close(answers);
  // The output ends when the tool does, as a rule; a signal meanwhile
  // still ends the tool.
  while (!reaped) {
    if (waitpid(pid, &status, 0) == pid) break;
    if (errno == EINTR && caughtSignal) {
      endTool(pid, status);
      result.interrupted = true;
      break;
    }
  }
  // Nothing of the tool's session may outlive the step.
  kill(-pid, SIGKILL);
  if (!result.timedOut && !result.interrupted && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  return result;
}
