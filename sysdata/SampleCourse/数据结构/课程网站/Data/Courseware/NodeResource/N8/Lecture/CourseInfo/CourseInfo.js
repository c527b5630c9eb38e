var g_sCourseName = "数据结构";
var g_sTeacherName = "李明";
var g_sCourseDescription = "第一章 绪论：数据结构的基本概念与算法分析。";
