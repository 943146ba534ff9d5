// The wall clock in local time, as DOS functions 2Ah and 2Ch give the date
// and the time, read together so that they never straddle a midnight.
#pragma once

struct LocalTime {
  int year = 1980;
  int month = 1;      // 1 to 12
  int day = 1;        // 1 to 31
  int dayOfWeek = 0;  // 0 Sunday
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

LocalTime localTimeNow();
