var g_sOutputStreamName = "Lecture.asf";
