var g_sOutputStreamName = "18d1a2906dbdf53750b6fee2dbb72959.asf";
